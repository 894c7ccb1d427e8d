#pragma once

#include <QString>

// The pages of the cloud service and of the maker that the app opens in the browser, built from
// this build's settings.
namespace WebAddresses
{

// The forgot-password page on the web host of the cloud service.
QString forgotPassword();
// The support page of this app.
QString support();
// The web application, at the root of the REST service's host.
QString webApp();

} // namespace WebAddresses
