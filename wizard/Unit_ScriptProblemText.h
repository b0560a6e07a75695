#pragma once

#include "records/Unit_CommunicationRecords.h"

#include <QString>

#include <functional>

// Why a script may not work with an integration: the first token of a recognition field the
// integration does not have, where the script's kind uses it (its macro parameters, the program's
// arguments or the web page), else in its keystrokes. Empty when every token names a field, in any
// letter case. aTranslate gives the texts before the token.
QString ScriptProblemText(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                          const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                          const std::function<QString(const QString&)>& aTranslate);
