#pragma once
// Starting Quib when the user logs in, through the desktop's autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/quib.desktop (~/.config/autostart without a usable
// XDG_CONFIG_HOME), which the session starts at login.
#include <QString>

namespace quib {

class Autostart {
public:
    // The entry's path as the environment says now.
    static QString entryFile();
    static bool enabled();
    // Writes the entry starting `program`, or removes it; false when the folder or the file
    // could not be written (or the entry could not be removed).
    static bool setEnabled(bool on, const QString& program);
    // The Exec value starting `program` without arguments: quoted, with the characters the
    // desktop entry format reserves escaped.
    static QString execLine(const QString& program);
};

}  // namespace quib
