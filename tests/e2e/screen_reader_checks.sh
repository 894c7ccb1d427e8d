# What a screen-reader user hears besides the focused control, checked through the app's
# accessibility tree: drop-down values, questions and the error bar. Sourced after e2e_lib.sh by a
# test that turned the screen reader on.

# Waits up to `seconds` (default 10) until the driver's answer to `request` matches the glob
# `pattern`.
e2e_expect_answer() {
    local request="$1" pattern="$2" seconds="${3:-10}" tries try answer
    tries=$((seconds * 10))
    for ((try = 0; try < tries; try++)); do
        answer="$(e2e_driver "$request")"
        # shellcheck disable=SC2053 # a glob on purpose
        [[ "$answer" == $pattern ]] && return 0
        sleep 0.1
    done
    e2e_fail "the answer to '$request' is '$answer', not '$pattern'"
}

# Picks `to` in the drop-down named `name`, which shows `from`, with the keyboard alone: Tab reaches
# it reading `from`; its list opens on `from`, selected; Down reaches `to` and Return picks it; the
# drop-down then reads `to` and has announced it.
e2e_pick_in_dropdown() {
    local name="$1" from="$2" to="$3"
    e2e_key_until Tab "ComboBox|$name|$from|"
    e2e_expect_answer "text $name" "$from"
    e2e_key space
    e2e_expect_focus "ListItem|$from||selected"
    e2e_screenshot "${size:+$size-}list-${name// /-}"
    e2e_key_until Down "ListItem|$to||"
    e2e_key Return
    e2e_expect_focus "ComboBox|$name|$to|"
    e2e_expect_answer "text $name" "$to"
    e2e_expect_answer values "*$name=$to*"
}

# The focus lies in a dialog named by the question `question`, which also describes the focused
# control, and `behind` (a control of the page under the dialog) is left out of the tree.
e2e_expect_dialog() {
    e2e_expect_answer dialog "Dialog|$1|$1"
    e2e_expect_answer "listed $2" no
}

# The error bar on screen has `message` and DETAILS as its children and lies over no control.
e2e_expect_error_bar() {
    e2e_expect_answer alert "StaticText|$1|| ; Button|DETAILS||"
    e2e_expect_answer under-alert ""
}

# Tab reaches the error bar's DETAILS, which the tree shows as the focus; shift+Tab then goes back
# to the control matching `back`.
e2e_visit_error_bar_details() {
    e2e_key_until Tab 'Button|DETAILS||' 6
    e2e_screenshot "${size:+$size-}error-bar-details-focused"
    e2e_key_until shift+Tab "$1" 6
}

e2e_expect_no_error_bar() {
    e2e_expect_answer alert none
}
