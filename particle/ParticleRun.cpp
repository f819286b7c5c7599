#include "particle/UFrmCalcParticle.h"
#include "particle/Uparticle.h"

// Lives with the windows so that the record's library needs no widgets.
int ParticleState::RunParticleDialog() {
    if (!Dialog)
        Dialog = new TFrmCalcParticle(nullptr);
    if (bChinese)
        Dialog->SetChineseCaptions();
    else
        Dialog->SetEnglishCaptions();
    Dialog->LinkedParticle = this;
    const int result = Dialog->ShowModal() == mrYes ? mrYes : 0;
    delete Dialog;
    Dialog = nullptr;
    return result;
}
