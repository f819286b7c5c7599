// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The subsystems' long-lived windows, made and destroyed by the start-up (Startup.h) and opened by
// the main window's menus. Only app/ sees them: a subsystem's window is handed what it opens.
class TFrmAckDyam;
class TFrmCalcParticle;
class TFrmDyamTotal;
class TFrmElec;
class TFrmLineFit;

// Created at start-up and never shown: each particle run makes a dialog of its own.
extern TFrmCalcParticle* FrmCalcParticle;
extern TFrmAckDyam* FrmAckDyam;
extern TFrmDyamTotal* FrmDyamTotal;
extern TFrmElec* FrmElec;
extern TFrmLineFit* FrmLineFit;
