# bash completion for vellumark-world                      -*- shell-script -*-
#
# The verbs first; then world folders, walkthrough files for walk, and the
# options of web with the page to write after -o.

_vellumark_world()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local IFS=$'\n'
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W $'check\nmap\nwalk\nweb\n--help\n--version' -- "$cur"))
        return
    fi

    # Names of files: shown with a slash after folders, quoted as needed.
    compopt -o filenames 2>/dev/null

    case ${COMP_WORDS[1]} in
    check | map)
        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -d -- "$cur"))
        ;;
    walk)
        # walk [FOLDER] WALKTHROUGH: folders, and the walkthroughs in them.
        ((COMP_CWORD <= 3)) &&
            COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.walk' -- "$cur"))
        ;;
    web)
        case $prev in
        -o | --player)
            COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.html' -- "$cur"))
            ;;
        --title | --about)
            ;; # a text of the author's own
        *)
            if [[ $cur == -* ]]; then
                compopt +o filenames 2>/dev/null
                COMPREPLY=($(compgen -W $'-o\n--player\n--title\n--about' -- "$cur"))
            else
                COMPREPLY=($(compgen -d -- "$cur"))
            fi
            ;;
        esac
        ;;
    esac
} &&
    complete -F _vellumark_world vellumark-world
