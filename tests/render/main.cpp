// Render tests run on Qt's offscreen platform with settings kept in a scratch folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>


int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir scratch;
  qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_STATE_HOME", QDir(scratch.path()).filePath(QStringLiteral("state")).toUtf8());
  const QString runtime = QDir(scratch.path()).filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  // Each test process keeps its settings in its own folder, so tests can run in parallel.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(scratch.path()).filePath(QStringLiteral("config")));
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
