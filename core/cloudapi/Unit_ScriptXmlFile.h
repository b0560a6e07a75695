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

// One macro parameter definition from a csdparameter element; nothing when the element is invalid.
std::optional<TVoxidra2014CommunicationScriptCSDFieldRecord> ReadCSDParameterXml(const TXmlElement& aElement);
