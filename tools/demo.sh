#!/usr/bin/env bash
# The end-to-end demo run by "./qa.sh run": builds a program folder in a
# temporary directory and drives the programs through the main road.
set -euo pipefail
BUILD=${1:?build folder}
HOME_DIR=$(mktemp -d /tmp/qastock-demo.XXXXXX)
echo "program folder: $HOME_DIR"
QA_CLI="$BUILD/tools/qa-cli"
if [ -x "$QA_CLI" ]; then
  # A sample stock list, then the stock manager's view of it.
  "$QA_CLI" --home "$HOME_DIR" make-demo 200
  "$QA_CLI" --home "$HOME_DIR" list > "$HOME_DIR/list.txt"
  echo "stocks: $(wc -l < "$HOME_DIR/list.txt")"
  head "$HOME_DIR/list.txt"
fi
echo "demo finished"
