/*
 * Stateless rules: which route a cloud service takes, and when a looked-up key counts as stored.
 */
#include "UI/Main/Models/CloudSource.h"

CloudSource CloudSource::resolve(bool relayAvailable, bool hasOwnKey, bool relayPreferred)
{
    if (relayAvailable)
        return {hasOwnKey && !relayPreferred ? Kind::ownKey : Kind::velmora};
    return {hasOwnKey ? Kind::ownKey : Kind::none};
}

bool isSavedKey(const std::optional<QString> &key)
{
    return key && !key->trimmed().isEmpty();
}
