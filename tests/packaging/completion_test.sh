#!/usr/bin/env bash
# The shell completions as a user's shell runs them: the bash function is
# called as readline would (COMP_WORDS, COMP_CWORD) in a non-interactive bash
# over a folder of archives; the zsh function must at least load in zsh.
# Usage: completion_test.sh PACKAGING_FOLDER
set -euo pipefail
packaging=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p archives/old "my profile"
touch archives/cache.zip archives/OLD.ZIP archives/notes.txt cache.zip readme.txt

source "$packaging/completions/tavrolunde.bash"
failures=0

# Completes the words of a command line (the last one may be empty) and
# compares the sorted candidates with the expected ones.
expect() {
  local expected=$1
  shift
  COMP_WORDS=(tavrolunde "$@")
  COMP_CWORD=$(($# ))
  _tavrolunde || true  # as readline calls it: not under set -e
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: tavrolunde $* -> '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

[[ $(complete -p tavrolunde) == *'-F _tavrolunde tavrolunde' ]] || { echo "FAIL: not registered"; exit 1; }

expect 'export import list report size test' ''
expect 'import' im
expect '--help --profile --version' -
expect '--profile' --p
expect 'my profile' --profile my
expect 'export import list report size test' --profile /tmp ''
expect 'archives/OLD.ZIP archives/cache.zip archives/old' export archives/
expect 'archives cache.zip my profile' export ''
expect 'archives/cache.zip' --profile 'my profile' import archives/c
expect '--no-report' import x.zip --no
expect '--open' import --o
expect '--report' import --re
expect '--yes' export a.zip --y
expect '' size ''
expect '' list cache.zip --
expect '' test cache.zip ''
expect '' unknown ''
expect '--show-all-urls' report --sh
expect 'readme.txt' report rea
expect '' report out.htm ''
# Folders come back without the slash; readline adds it (compopt -o filenames).
expect 'archives' list arch

command -v zsh >/dev/null || { echo "zsh missing"; exit 1; }
zsh -n "$packaging/completions/_tavrolunde"
zsh -fc "fpath=($packaging/completions \$fpath); autoload -Uz compinit; compinit -u -d $work/zcompdump;
         [[ \${_comps[tavrolunde]} == _tavrolunde ]]" || { echo "FAIL: zsh does not register _tavrolunde"; failures=$((failures + 1)); }

if ((failures > 0)); then
  exit 1
fi
echo "completions: all cases pass"
