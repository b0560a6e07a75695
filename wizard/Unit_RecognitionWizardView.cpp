#include "Unit_RecognitionWizardView.h"
