#pragma once
// Where the program's own data (the help file, the example designs) is looked for.

#include <QString>
#include <QStringList>

namespace vantrel {

/**
 * The places of the data file or folder `name`, in the order they are tried: beside
 * the program (the build tree), in share/vantrel beside bin (an installed tree,
 * wherever its prefix is), then in the data folder the build was configured for.
 */
QStringList DataPlaces(const QString& name);

}  // namespace vantrel
