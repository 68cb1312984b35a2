// Widget tests run on Qt's offscreen platform with settings kept in a scratch folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "scratch_environment.h"

static void LoadResources() { Q_INIT_RESOURCE(resources); }

int main(int argc, char* argv[]) {
  QTemporaryDir scratch;
  vantrel::UseScratchEnvironment(scratch);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  LoadResources();
  return RUN_ALL_TESTS();
}
