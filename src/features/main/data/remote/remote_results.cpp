/*
 * Gives the result unions their text forms. Each case builds its own text through
 * TextForm::Builder, and the toString overloads visit whichever case the variant holds and return
 * that case's text.
 */
#include "features/main/data/remote/remote_results.h"

namespace RemoteResultCase
{

QString Activities::toString() const
{
    return TextForm::Builder(QStringLiteral("ActivitiesResult.success")).field("activities", activities).str();
}

QString Athletes::toString() const
{
    return TextForm::Builder(QStringLiteral("AthletesResult.success")).field("athletes", athletes).str();
}

} // namespace RemoteResultCase

namespace
{

// Every case type of every union has a toString, so one generic visitor serves all five overloads.
template <typename Variant> QString caseText(const Variant& result)
{
    return std::visit([](const auto& value) { return value.toString(); }, result);
}

} // namespace

QString toString(const SignInRemoteResult& result)
{
    return caseText(result);
}
QString toString(const UserCredentialsResult& result)
{
    return caseText(result);
}
QString toString(const ActivitiesResult& result)
{
    return caseText(result);
}
QString toString(const AthletesResult& result)
{
    return caseText(result);
}
QString toString(const Rest::StoreResult& result)
{
    return caseText(result);
}
