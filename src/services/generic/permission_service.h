#pragma once

// Registered so that screens can ask for it; this build needs no run-time permissions, so it
// offers no operation. Owned by the registry.
class PermissionService final
{
public:
    PermissionService() = default;
};
