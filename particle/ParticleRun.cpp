// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/ParticleRun.h"

#include "particle/UFrmCalcParticle.h"
#include "particle/Uparticle.h"

// Lives with the windows so that the record's library needs no widgets.
int RunParticleDialog(ParticleState& particle, const std::function<void()>& openNote) {
    if (!particle.Dialog)
        particle.Dialog = new TFrmCalcParticle(nullptr);
    TFrmCalcParticle* dialog = particle.Dialog;
    if (particle.bChinese)
        dialog->SetChineseCaptions();
    else
        dialog->SetEnglishCaptions();
    dialog->LinkedParticle = &particle;
    dialog->OpenNote = openNote;
    const int result = dialog->ShowModal() == mrYes ? mrYes : 0;
    delete dialog;
    particle.Dialog = nullptr;
    return result;
}
