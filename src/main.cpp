/*
 * Gives RunProgram a callback that puts the design file into a WindowStart and calls Main.
 */
#include "cli/front_end.h"
#include "ui/app/application.h"

int main(int argc, char* argv[]) {
  return vantrel::RunProgram(argc, argv, [](int count, char* args[], const QString& designFile) {
    vantrel::WindowStart start;
    start.DesignFile = designFile;
    return vantrel::Main(count, args, start);
  });
}
