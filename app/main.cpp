// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

int main(int argc, char* argv[]) {
    QuirzaApplication app(argc, argv);
    return RunStartUp(app.Forms(), CreateMainForm, true, CreateOtherForms);
}
