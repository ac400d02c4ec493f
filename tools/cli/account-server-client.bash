# bash completion of account-server-client: sub-commands (after help too), the options
# each one takes, and the values of options in both forms, "--name value" and
# "--name=value": file names after the options that take a file (escaped as the shell
# reads them, so that "my dir" comes back as "my\ dir"; a directory gets "/" and no
# space, so that the path goes on), the suggested words of --type and --auth-method.

# Prints $1 as the shell reads it: quotes and backslashes taken away, so that "my\ d",
# "'my d" and "my\ d" all name the files that start with "my d".
_account_server_client_dequote() {
  local word=$1 out="" quote="" c i
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ -n $quote && $c == "$quote" ]]; then
      quote=""
    elif [[ $quote == "'" ]]; then
      out+=$c
    elif [[ $c == \\ ]]; then
      ((i++))
      out+=${word:i:1}
    elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
      quote=$c
    else
      out+=$c
    fi
  done
  printf '%s' "$out"
}

# Adds the file names that start with $2 (as typed) to COMPREPLY, each after $1 and
# escaped for the shell; a word begun with a quote gets them as they are, since
# readline completes inside that quote.
_account_server_client_files() {
  local prefix=$1 typed=$2 cur name escaped directories=0
  cur=$(_account_server_client_dequote "$typed")
  local IFS=$'\n'
  for name in $(compgen -f -- "$cur"); do
    if [[ $typed == [\'\"]* ]]; then
      escaped=$name
    elif [[ $name == "~"* ]]; then # the tilde stays one for the shell to expand
      printf -v escaped '%q' "${name:1}"
      escaped="~$escaped"
    else
      printf -v escaped '%q' "$name"
    fi
    if [[ -d ${name/#\~\//$HOME/} ]]; then
      COMPREPLY+=("$prefix$escaped/")
      directories=1
    else
      COMPREPLY+=("$prefix$escaped")
    fi
  done
  if ((directories)); then compopt -o nospace; fi
}

# Adds the words of $2 that start with $3 to COMPREPLY, each after $1.
_account_server_client_words() {
  local prefix=$1 words=$2 cur=$3 word
  for word in $(compgen -W "$words" -- "$cur"); do COMPREPLY+=("$prefix$word"); done
}

_account_server_client() {
  local cur prev word command="" option="" prefix="" joined=0 i
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}

  local commands="tenant agent storage client-secret register unregister token help"
  local common="--base-url --json --user-agent --ca-file --cert --key --insecure --timeout
    --connect-timeout --proxy --noproxy --proxy-user-file --verbose --quiet --help"
  local retry="--retries --retry-delay --retry-all"
  local query="--id --access-token-file"
  local files="--ca-file --cert --key --access-token-file --client-secret-file
    --authorization-file --proxy-user-file"
  local values="$files --base-url --id --client-id --tenant-id --type --agent-type --hostname
    --auth-method --scope --user-agent --retries --retry-delay --timeout --connect-timeout
    --proxy"

  # The sub-command, skipping option values (a value may be a sub-command's name).
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == "=" ]] || [[ " $values " == *[[:space:]]"$word"[[:space:]]* &&
      ${COMP_WORDS[i + 1]} != "=" ]]; then
      ((i++))
    elif [[ " $commands " == *" $word "* ]]; then
      command=$word
    fi
  done

  # The option whose value is being completed. With "=" in COMP_WORDBREAKS (bash's
  # default) "--name=value" comes as the words "--name" "=" "value", and as "--name"
  # "=" before the value is begun; readline then replaces the value alone. Without
  # it the word is "--name=value" whole, and so is its replacement.
  if [[ $cur == "=" && $prev == --* ]]; then
    option=$prev cur="" joined=1
  elif [[ $prev == "=" && $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD - 2]} == --* ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]} joined=1
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*} prefix="${cur%%=*}=" cur=${cur#*=} joined=1
  else
    option=$prev
  fi

  case $option in
    --ca-file | --cert | --key | --access-token-file | --client-secret-file | --authorization-file | \
      --proxy-user-file)
      _account_server_client_files "$prefix" "$cur"
      return
      ;;
    --type)
      _account_server_client_words "$prefix" "agent service" "$cur"
      return
      ;;
    --auth-method)
      _account_server_client_words "$prefix" "client_secret_post client_secret_basic none" "$cur"
      return
      ;;
  esac
  # A value nothing is known of, or "=" after an option that takes none.
  if ((joined)) || [[ " $values " == *[[:space:]]"$option"[[:space:]]* ]]; then return; fi

  local options
  case $command in
    tenant | agent | storage) options="$query $retry $common" ;;
    client-secret) options="--client-id $query $retry $common" ;;
    register)
      options="--client-id --tenant-id --type --agent-type --hostname --auth-method
        --authorization-file $common"
      ;;
    unregister) options="--client-id --authorization-file $common" ;;
    token) options="--client-id --client-secret-file --scope $retry $common" ;;
    *)
      COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
      return
      ;;
  esac
  COMPREPLY=($(compgen -W "$options" -- "$cur"))
}

complete -F _account_server_client account-server-client
