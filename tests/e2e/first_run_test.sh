#!/usr/bin/env bash
# A new user's first start: the log-in screen, signing in with the cloud account, onboarding
# skipped, the main page; closing the window ends the app with status 0.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_start_app "$app"

e2e_sign_in_to_main_page
e2e_screenshot "main-page"
[ "$(e2e_cloud_count "POST /api/2/authentication/authenticate")" -eq 1 ] || e2e_fail "not exactly one sign-in request"
e2e_close_app
