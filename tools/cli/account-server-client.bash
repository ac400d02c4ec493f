# bash completion of account-server-client: sub-commands (after help too), the options
# each one takes, and file names after the options that take a file.

_account_server_client() {
  local cur prev word command=""
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}

  local commands="tenant agent storage client-secret register unregister token help"
  local common="--base-url --json --user-agent --ca-file --cert --key --insecure --timeout
    --connect-timeout --proxy --verbose --quiet --help"
  local retry="--retries --retry-delay --retry-all"
  local query="--id --access-token-file"

  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case " $commands " in
      *" $word "*) command=$word ;;
    esac
  done

  case $prev in
    --ca-file | --cert | --key | --access-token-file | --client-secret-file | --authorization-file)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --base-url | --id | --client-id | --tenant-id | --type | --agent-type | --hostname | \
      --auth-method | --scope | --user-agent | --retries | --retry-delay | --timeout | \
      --connect-timeout | --proxy)
      return
      ;;
  esac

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
