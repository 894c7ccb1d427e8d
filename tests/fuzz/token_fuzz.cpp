// Access tokens (JWT), read as the sign-in and the renewal read them: the expiry from the
// payload. The REST client turns every error of that into its failure case, as this does; an
// expiry it accepts is stored with the credentials and read back at every later start, which
// must then succeed (nothing catches a failure there).
// Input: the token text.
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/remote/jwt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString token = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QDateTime expiry;
    try {
        expiry = Jwt::getTokenExpiration(token);
    } catch (...) {
        return 0;
    }
    if (mapStringToDateTime(mapDateTime(expiry)) != expiry)
        __builtin_trap(); // the stored expiry reads back as another moment
    return 0;
}
