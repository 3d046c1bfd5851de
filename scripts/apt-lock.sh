# Sourced by the install scripts: apt-get that waits for the package manager's lock instead of
# failing at once when another install holds it. dpkg's own lock is waited for by apt itself
# (DPkg::Lock::Timeout); the package lists' lock, which `apt-get update` takes, is not, so a
# refusal that names a lock is tried again. Both waits are bounded: about ten minutes in all.

apt_lock_wait_seconds=${APT_LOCK_WAIT_SECONDS:-600}

apt_get() {
  local waited=0 log status
  log=$(mktemp)
  while :; do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$apt_lock_wait_seconds" "$@" 2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -qi 'could not get lock\|unable to lock' "$log" ||
       [ "$waited" -ge "$apt_lock_wait_seconds" ]; then
      cat "$log" >&2
      rm -f "$log"
      [ "$status" -eq 0 ] || [ "$waited" -lt "$apt_lock_wait_seconds" ] ||
        echo "apt-get: the package manager's lock is still held after ${waited} s; giving up" >&2
      return "$status"
    fi
    echo "apt-get: another install holds the package manager's lock; waiting (${waited} s so far)" >&2
    sleep 10
    waited=$((waited + 10))
  done
}
