// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Forms.h"

TFrmCalcParticle* FrmCalcParticle = nullptr;
TFrmAckDyam* FrmAckDyam = nullptr;
TFrmDyamTotal* FrmDyamTotal = nullptr;
TFrmElec* FrmElec = nullptr;
TFrmLineFit* FrmLineFit = nullptr;
