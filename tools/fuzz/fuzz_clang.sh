# Sourced by the fuzz scripts: sets CXX to a clang++ that can build libFuzzer targets, or
# ends the calling script with success and a message when there is none.  Needs WORK (the
# work folder, created here).
CXX="$(command -v clang++ || true)"
if [ -z "$CXX" ]; then
  for v in 19 18 17 16 15 14 13; do
    if command -v "clang++-$v" >/dev/null 2>&1; then CXX="$(command -v clang++-$v)"; break; fi
  done
fi
if [ -z "$CXX" ]; then echo "fuzz: clang++ not found, skipped"; exit 0; fi
mkdir -p "$WORK"
probe="$WORK/probe.cpp"
printf '#include <cstdint>\n#include <cstddef>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t){return 0;}\n' > "$probe"
if ! "$CXX" -fsanitize=fuzzer "$probe" -o "$WORK/probe" >/dev/null 2>&1; then
  echo "fuzz: clang's fuzzer runtime is missing, skipped"; exit 0
fi
