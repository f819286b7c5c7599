#include "app/Forms.h"

TFrmCalcParticle* FrmCalcParticle = nullptr;
TFrmAckDyam* FrmAckDyam = nullptr;
TFrmDyamTotal* FrmDyamTotal = nullptr;
TFrmElec* FrmElec = nullptr;
TFrmLineFit* FrmLineFit = nullptr;
