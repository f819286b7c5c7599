// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A printer of Wine's PostScript driver, for the tests of the Windows print engine: a print that
// names a file writes the driver's PostScript there. Added to the build's Wine prefix for one test
// and removed after it, the default printer put back.

#ifdef Q_OS_WIN

#include "tests/support/Wine.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

#include <vector>

#include <winspool.h>

class TestPrinter {
public:
    TestPrinter() {
        if (!RunsUnderWine())
            return;
        DWORD size = 0;
        ::GetDefaultPrinterW(nullptr, &size);
        std::vector<wchar_t> before(size + 1);
        if (size && ::GetDefaultPrinterW(before.data(), &size))
            defaultBefore_ = QString::fromWCharArray(before.data());

        // The driver reads the printer's description from the folder of its version's drivers.
        wchar_t folder[MAX_PATH] = {};
        if (!::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                          sizeof folder, &size))
            return;
        const QString version = QString::fromWCharArray(folder) + QStringLiteral("\\3");
        QFile ppd(version + QStringLiteral("\\quirza-test.ppd"));
        if (!QDir().mkpath(version) || !ppd.open(QIODevice::WriteOnly) ||
            ppd.write(kDescription) != qint64(qstrlen(kDescription)))
            return;
        ppd.close();
        const std::wstring ppdPath = QDir::toNativeSeparators(ppd.fileName()).toStdWString();
        DRIVER_INFO_3W driver = {};
        driver.cVersion = 3;
        driver.pName = const_cast<wchar_t*>(kDriver);
        driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
        driver.pDataFile = const_cast<wchar_t*>(ppdPath.c_str());
        driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
        if (!::AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
            ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
            return;
        PRINTER_INFO_2W info = {};
        info.pPrinterName = const_cast<wchar_t*>(kName);
        info.pPortName = const_cast<wchar_t*>(L"FILE:");
        info.pDriverName = const_cast<wchar_t*>(kDriver);
        info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
        info.pDatatype = const_cast<wchar_t*>(L"RAW");
        const HANDLE printer = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        if (printer) {
            ::ClosePrinter(printer);
            added_ = true;
        }
    }
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;
    ~TestPrinter() {
        if (!added_)
            return;
        PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (::OpenPrinterW(const_cast<wchar_t*>(kName), &printer, &access)) {
            ::DeletePrinter(printer);
            ::ClosePrinter(printer);
        }
        if (!defaultBefore_.isEmpty())
            ::SetDefaultPrinterW(reinterpret_cast<const wchar_t*>(defaultBefore_.utf16()));
    }

    bool Added() const { return added_; }
    static QString Name() { return QString::fromWCharArray(kName); }

private:
    static constexpr const wchar_t* kName = L"Quirza Test PostScript";
    static constexpr const wchar_t* kDriver = L"Quirza Test PostScript Driver";
    // An A4 PostScript printer at 300 dpi, all that the driver needs.
    static constexpr const char* kDescription =
        "*PPD-Adobe: \"4.3\"\n"
        "*FormatVersion: \"4.3\"\n"
        "*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"QTEST.PPD\"\n"
        "*Manufacturer: \"Quirza\"\n"
        "*Product: \"(Test)\"\n"
        "*PSVersion: \"(3010) 0\"\n"
        "*ModelName: \"Quirza Test\"\n"
        "*ShortNickName: \"Quirza Test\"\n"
        "*NickName: \"Quirza Test\"\n"
        "*ColorDevice: False\n"
        "*DefaultResolution: 300dpi\n"
        "*DefaultPageSize: A4\n"
        "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*DefaultPageRegion: A4\n"
        "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*DefaultImageableArea: A4\n"
        "*ImageableArea A4: \"18 18 577 824\"\n"
        "*DefaultPaperDimension: A4\n"
        "*PaperDimension A4: \"595 842\"\n";
    bool added_ = false;
    QString defaultBefore_;
};

#endif
