/*
 * Gives AppState a readable text form and a hash, both built only from its theme field, in line
 * with the defaulted equality that compares only that field.
 */
#include "app/app_state.h"

#include "features/common/utils/text_form.h"

QString AppState::toString() const
{
    return TextForm::Builder(QStringLiteral("AppState")).field("appTheme", appTheme).str();
}

size_t qHash(const AppState& state, size_t seed)
{
    return qHash(state.appTheme, seed);
}
