# Sourced by every script that builds or runs tests: `jobs` is how many build and test jobs run at
# once, JOBS from the environment (a shared or small machine asks for fewer), else one a core.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): JOBS must be a whole number above 0, not \"$jobs\"" >&2
  exit 2
fi
