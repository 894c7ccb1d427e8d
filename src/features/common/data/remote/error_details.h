#pragma once

#include <QString>

#include <nlohmann/json.hpp>

class HttpError;
struct RequestOptions;

// The texts behind the "DETAILS" action of an error message. Secrets are masked.
namespace ErrorDetails
{

// "{email: a@b.c, password: *****}", "[1, 2]", "null": the text form of a decoded body.
QString textForm(const nlohmann::ordered_json& value);
// The request's body in that form; a file body names the file and its length.
QString requestBodyText(const RequestOptions& request);

} // namespace ErrorDetails

// "POST https://host/path\n{...}\n500\n\n{answer}\n\n<cause stack>\n\n<stack>" of a failed exchange.
QString mapErrorDetails(const HttpError& error);
// The error's text, a blank line and the stack trace.
QString mapGeneralErrorDetails(const QString& error, const QString& stackTrace);
