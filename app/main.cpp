// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

int main(int argc, char* argv[]) {
    QuirzaApplication app(argc, argv);
    // Qt's own options are gone from the arguments by now: what is left names documents.
    return RunStartUp(app.Forms(), CreateMainForm, true, CreateOtherForms,
                      QApplication::arguments().mid(1));
}
