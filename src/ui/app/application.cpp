#include "app/application.h"

#include <QApplication>

namespace vantrel {

int Main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return 0;
}

}  // namespace vantrel
