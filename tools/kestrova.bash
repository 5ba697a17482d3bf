# SPDX-License-Identifier: MIT
# bash completion for kestrova(1): the commands, each command's options,
# the commands after 'help' and file names for 'parse'.
_kestrova() {
  local cur prev command
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="map params models keys parse version help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  local options
  case $command in
    map) options="--explain --json --help --version --" ;;
    params) options="--json --name --help --version --" ;;
    models) options="--json --help --version" ;;
    parse) options="--json --explain --strict --files-from -0 --help --version --" ;;
    keys) options="--json --help --version" ;;
    version) options="--help --version" ;;
    help)
      [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "$commands reasons" -- "$cur")
      return
      ;;
    *) return ;;
  esac
  if [ "$command" = params ] && [ "$prev" = --name ]; then
    # The friendly names, from the tool itself.
    mapfile -t COMPREPLY < <(compgen -W "$(kestrova models 2>/dev/null | awk '{print $1}')" -- "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [ "$command" = parse ]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _kestrova kestrova
