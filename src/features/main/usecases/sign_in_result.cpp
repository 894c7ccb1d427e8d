/*
 * Renders each sign-in outcome as text for logs: the variant overload dispatches to each case's
 * own toString, and the cases with fields use TextForm's builder.
 */
#include "features/main/usecases/sign_in_result.h"

#include "features/common/utils/text_form.h"

namespace SignInResultCase
{

QString Success::toString() const
{
    return TextForm::Builder("SignInResult.success").field("user", user).field("athletes", athletes).str();
}

QString Failure::toString() const
{
    return TextForm::Builder("SignInResult.failure")
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

} // namespace SignInResultCase

QString toString(const SignInResult& result)
{
    return std::visit([](const auto& c) { return c.toString(); }, result);
}
