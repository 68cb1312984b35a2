#pragma once
// Tests that start a Qt application keep its settings, state and runtime folder in a
// scratch folder of their own, on Qt's offscreen platform unless one is named, so that
// they never touch the user's files and can run side by side.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace vantrel {

/** Points Qt's platform, XDG folders and the settings store into `scratch`; before the application starts. */
inline void UseScratchEnvironment(const QTemporaryDir& scratch) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_STATE_HOME", QDir(scratch.path()).filePath(QStringLiteral("state")).toUtf8());
  const QString runtime = QDir(scratch.path()).filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(scratch.path()).filePath(QStringLiteral("config")));
}

}  // namespace vantrel
