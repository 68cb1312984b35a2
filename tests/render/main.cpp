// Render tests run on Qt's offscreen platform with settings kept in a scratch folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "scratch_environment.h"

int main(int argc, char* argv[]) {
  QTemporaryDir scratch;
  vantrel::UseScratchEnvironment(scratch);
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
