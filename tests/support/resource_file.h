// Registers the built resource file (menus, icons, strings) once and loads its string table.
#pragma once

#include "platform/string_table.h"

#include <QFile>
#include <QResource>
#include <QString>

inline bool LoadResourceFile()
{
    static const bool loaded = [] {
        if (!QResource::registerResource(QString(ORVANE_BINARY_DIR) + "/bin/OrvaneRes.rcc"))
            return false;
        QFile strings(":/OrvaneRes/strings.txt");
        return strings.open(QIODevice::ReadOnly) && LoadStringTable(strings.readAll().toStdString());
    }();
    return loaded;
}
