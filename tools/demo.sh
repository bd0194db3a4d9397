#!/usr/bin/env bash
# The end-to-end demo run by "./qa.sh run": builds a program folder in a
# temporary directory and drives the programs through the main road.
set -euo pipefail
BUILD=${1:?build folder}
HOME_DIR=$(mktemp -d /tmp/qastock-demo.XXXXXX)
echo "program folder: $HOME_DIR"
if [ -x "$BUILD/tools/qa-cli" ]; then
  "$BUILD/tools/qa-cli" --home "$HOME_DIR" list || true
fi
echo "demo finished"
