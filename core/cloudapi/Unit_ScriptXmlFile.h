#pragma once

#include "cloudapi/Unit_XmlElement.h"
#include "records/Unit_CommunicationRecords.h"

#include <QString>

#include <cstdint>
#include <optional>

// The folder of the predefined script files: scripts/ beside the program.
QString DefaultScriptsFolder();

// Fills aScript from the script file aFileName in aScriptsFolder. aFileName comes from cloud records,
// so only a bare file name is looked up (ignoring letter case); anything else counts as a missing file.
// A missing or unreadable file leaves the initial values with XmlFile set; a file that breaks keeps what
// was read before the break.
void ReadScriptXmlFile(const QString& aFileName, uint16_t aLanguageId,
                       TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                       const QString& aScriptsFolder = DefaultScriptsFolder());

// One macro parameter definition from a csdparameter element; nothing when the element is invalid
// (an empty identifier among the reasons: no value could be handed to the macro under it).
std::optional<TVoxidra2014CommunicationScriptCSDFieldRecord> ReadCSDParameterXml(const TXmlElement& aElement);

// Appends aParameter to aDefinitions unless one of its identifier is there already: values are found
// by identifier, so a second one could never be given a value of its own. True when appended.
bool AppendCSDParameter(TVoxidra2014CommunicationScriptCSDFieldArray& aDefinitions,
                        TVoxidra2014CommunicationScriptCSDFieldRecord aParameter);
