# bash completion for tavrolunde: commands, each command's flags, the profile
# folder, archive paths (ZIP files and the folders that may hold them) and the
# report's file.
# It needs nothing from the bash-completion package, so it also works when
# sourced by hand.

_tavrolunde_archives() {
  local cur=$1 path
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null || true
  for path in $(compgen -d -- "$cur"); do
    COMPREPLY+=("$path")
  done
  for path in $(compgen -f -- "$cur"); do
    if [[ -f $path && ${path,,} == *.zip ]]; then
      COMPREPLY+=("$path")
    fi
  done
  return 0
}

_tavrolunde() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  if ((COMP_CWORD > 0)); then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  fi
  COMPREPLY=()

  if [[ $prev == --profile ]]; then
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null || true
    COMPREPLY=($(compgen -d -- "$cur"))
    return 0
  fi

  # The command and whether its archive has been given, skipping --profile's folder.
  local command= archive_given= i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == --profile ]]; then
      ((i++))
    elif [[ $word != -* ]]; then
      if [[ -z $command ]]; then
        command=$word
      else
        archive_given=1
      fi
    fi
  done

  local flags
  case $command in
    '') flags='--profile --help --version' ;;
    export) flags='--yes --quiet --shut-down --profile' ;;
    import) flags='--report --no-report --show-all-urls --system-colors --open --quiet --shut-down --profile' ;;
    size) flags='--profile' ;;
    report) flags='--show-all-urls --system-colors --profile' ;;
    list | test) flags='' ;;
    *) return 0 ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$flags" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W 'export import size list test report' -- "$cur"))
  elif [[ $command == report && -z $archive_given ]]; then
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null || true
    COMPREPLY=($(compgen -f -- "$cur"))
  elif [[ $command != size && $command != report && -z $archive_given ]]; then
    _tavrolunde_archives "$cur"
  fi
  return 0
}

complete -F _tavrolunde tavrolunde
