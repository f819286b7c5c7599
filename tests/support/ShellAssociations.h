// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Windows shell's "open" verb starts for a file type or an address scheme, changed for
// one test and put back after it: the registry's HKEY_CLASSES_ROOT, which under Wine belongs to
// the build's own prefix. Changing it would change the machine's associations on a real
// Windows, so the tests that use it run under Wine only.

#ifdef Q_OS_WIN

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "tests/support/Wine.h"

class ShellAssociations {
public:
    ShellAssociations() = default;
    ShellAssociations(const ShellAssociations&) = delete;
    ShellAssociations& operator=(const ShellAssociations&) = delete;
    ~ShellAssociations() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
            if (it->created.isEmpty())
                SetDefault(it->key, *it->before);
            else
                ::RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(it->created).c_str());
        }
    }

    // The default value of the key (backslashes between its parts), made with the keys above it
    // where missing.
    bool Set(const QString& key, const QString& value) {
        Undo undo{key, QString(), Default(key)};
        if (!undo.before) {
            // The first part that does not exist yet goes again, and all below it.
            const QStringList parts = key.split(QLatin1Char('\\'));
            for (qsizetype n = 1; n <= parts.size() && undo.created.isEmpty(); ++n) {
                const QString prefix = parts.first(n).join(QLatin1Char('\\'));
                HKEY h = nullptr;
                if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(prefix).c_str(), 0, KEY_READ, &h) ==
                    ERROR_SUCCESS)
                    ::RegCloseKey(h);
                else
                    undo.created = prefix;
            }
        }
        if (!SetDefault(key, value))
            return false;
        undo_.push_back(undo);
        return true;
    }

private:
    struct Undo {
        QString key;
        QString created;               // the top key made for this, removed with all below it
        std::optional<QString> before; // the default value it had, when the key was there
    };

    static std::wstring Wide(const QString& s) { return s.toStdWString(); }

    static std::optional<QString> Default(const QString& key) {
        HKEY h = nullptr;
        if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return std::nullopt;
        wchar_t buffer[2048] = {};
        DWORD bytes = sizeof buffer - sizeof(wchar_t), type = 0;
        const LONG read =
            ::RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        ::RegCloseKey(h);
        return read == ERROR_SUCCESS ? QString::fromWCharArray(buffer) : QString();
    }

    static bool SetDefault(const QString& key, const QString& value) {
        HKEY h = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &h, nullptr) != ERROR_SUCCESS)
            return false;
        const std::wstring data = Wide(value);
        const LONG set =
            ::RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             DWORD((data.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(h);
        return set == ERROR_SUCCESS;
    }

    std::vector<Undo> undo_;
};

#endif
