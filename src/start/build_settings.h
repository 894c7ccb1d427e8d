#pragma once

#include <QString>

// Endpoints and project settings of this build. Each value comes from the generated
// build-settings header unless the environment variable of the same name is set
// (tests and development point them at loopback servers).
namespace BuildSettings
{

QString appVersion();
QString buildNumber();
QString apiBaseUrl();
// Host name of the storage that receives recording files; requests to it never carry the bearer token.
QString storageHost();
QString documentStoreBaseUrl();
QString remoteConfigUrl();
QString installationsUrl();
QString projectId();
QString apiKey();
// Asset path of the external firmware tool, copied to app-support before a firmware update.
QString firmwareToolAssetPath();
QString appId();
QString appcastBaseUrl();
// Scheme and host of the maker's support pages.
QString supportBaseUrl();
QStringList probeUrls();
// Seconds between two reads of a followed cloud document.
int documentStorePollSeconds();
// The characters that join and pad the key text of the cloud assignments document. Fixed in the
// build (no environment override): every installation sharing a document must use the same ones.
QChar assignmentsKeySeparator();
QChar assignmentsKeyPad();
// Directory holding the assets that are not part of the repository (firmware package and tool).
QString externalAssetsDir();
// File name by which libusb is loaded at run time.
QString libusbFileName();
// Upper limit of the recording length a sensor may announce, in bytes.
qint64 maxRecordingBytes();

} // namespace BuildSettings
