# For tools/screenshots.sh: the harness with its X server part (tests/lib/harness.sh).
source "$(dirname "${BASH_SOURCE[0]}")/../lib/harness.sh" x11
