# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source it
# The titles of the program's windows, which the tests and the benchmarks find them by: the
# full-screen clock, the preview, the settings dialog (in English), the black covers over the
# other monitors, the clocks on the other monitors (with the clock on every monitor switched on),
# the box that shows an exception and the box of a failed GL set-up. Sourced by tests/lib.sh,
# and by the benchmarks that look for a window.
SAVER_TITLE=Form1
PREVIEW_TITLE=Form2
DIALOG_TITLE='About Tumbra XE'
COVER_TITLE='Tumbra cover'
MONITOR_CLOCK_TITLE='Tumbra clock'
ERROR_BOX_TITLE='Tumbra XE'
GL_ERROR_TITLE=Error
