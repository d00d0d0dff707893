#!/usr/bin/env bash
# The rooms point one way: each folder may include its own headers and those of the rooms below
# it, never those above. The core is plain C++ without Qt, and only the windows (ui) and the
# program include widgets. Fails with every include that breaks a rule.
#   core <- text, devices, store <- live <- session <- ui <- program
set -uo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [core]="core"
  [text]="core text"
  [devices]="core devices"
  [store]="core store"
  [live]="core text live"
  [session]="core text devices store live session"
  [ui]="core text devices store live session ui"
  [program]="core text devices store live session ui program"
)

bad=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file reaches up into $target/: ${hit#*:}"; bad=1 ;;
    esac
  done < <(grep -H -E '^#include "[^/"]+/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null)
  # A header included by bare name hides which room it comes from.
  if grep -H -E '^#include "[^/"]+\.h"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null; then bad=1; fi
done

# The core runs without Qt: it is fuzzed and tested alone.
if grep -H -E '^#include <Q' core/*.h core/*.cpp; then
  echo "core/ includes Qt"; bad=1
fi
# Widgets only in the windows and the program.
widgets='QtWidgets|QApplication|QWidget|QMainWindow|QDialog|QLabel|QPushButton|QLineEdit|QComboBox|QCheckBox|QGroupBox|QMessageBox|QMenu|QMenuBar|QAction|QBoxLayout|QHBoxLayout|QVBoxLayout|QGridLayout|QFormLayout|QHeaderView|QAbstractItemView|QListView|QTableView|QTreeView|QScrollArea|QSpinBox|QToolBar|QToolButton|QStatusBar|QFileDialog|QStyle|QFrame|QTabWidget|QRadioButton|QPlainTextEdit|QTextEdit|QShortcut'
for folder in core text devices store live session; do
  if grep -H -E "^#include <($widgets)>" "$folder"/*.h "$folder"/*.cpp 2>/dev/null; then
    echo "$folder/ includes widgets"; bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "layers: every include points down, the core has no Qt, only ui/ and program/ have widgets"
exit "$bad"
