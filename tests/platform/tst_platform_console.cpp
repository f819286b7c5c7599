// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The console layer's promise on Windows: a console shows the characters written to it, whatever
// its code page (UTF-8 bytes written as they are show as other characters under code page 936,
// as a Chinese Windows has it). Files and pipes get UTF-8: the tests of quirza-calc read it so.
#include "platform/Console.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

class TstPlatformConsole : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consoleShowsTheCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a result line") << QStringLiteral("g = (9.794 ± 0.040) m/s², k = 2");
        QTest::newRow("Chinese and a root") << QStringLiteral("测量不确定度评定 √(u₁² + u₂²)");
        QTest::newRow("beyond the basic plane") << QStringLiteral("𝜈 = 5");
    }
    void consoleShowsTheCharacters() {
#ifndef Q_OS_WIN
        QSKIP("a terminal takes UTF-8 as it is: there is nothing to convert");
#else
        QFETCH(QString, text);
        ::FreeConsole();
        if (!::AllocConsole())
            QSKIP("no console can be made here");
        const HANDLE con =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(con != INVALID_HANDLE_VALUE);
        const HANDLE before = ::GetStdHandle(STD_OUTPUT_HANDLE);
        ::SetStdHandle(STD_OUTPUT_HANDLE, con);
        const UINT page = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(936);
        CONSOLE_SCREEN_BUFFER_INFO info;
        QVERIFY(::GetConsoleScreenBufferInfo(con, &info));
        const COORD start = info.dwCursorPosition;

        const bool written = console::Write(console::Stream::Out, text);
        std::wstring shown(std::size_t(text.size()), L'\0');
        DWORD read = 0;
        const bool readBack =
            ::ReadConsoleOutputCharacterW(con, shown.data(), DWORD(shown.size()), start, &read);
        ::SetConsoleOutputCP(page);
        ::SetStdHandle(STD_OUTPUT_HANDLE, before);
        ::CloseHandle(con);
        ::FreeConsole();
        QVERIFY(written);
        QVERIFY(readBack);
        // A character beyond the basic plane takes two cells or one, as the console draws it.
        QString screen = QString::fromWCharArray(shown.data(), int(read));
        QCOMPARE(screen.left(text.size()), text);
#endif
    }
};

QTEST_GUILESS_MAIN(TstPlatformConsole)
#include "tst_platform_console.moc"
