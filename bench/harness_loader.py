# The end-to-end harness (tests/e2e/harness.py: the virtual desktop, the service, the installed client) for
# the benchmarks that drive the client; the harness reads the build it works on from the environment when it
# is imported.
import os
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLIENT_TARGETS = ("Plovex_Quenta", "quenta-register", "quenta-service")
TARGET_PATHS = {"Plovex_Quenta": "src/app/Plovex_Quenta", "quenta-register": "src/app/quenta-register",
                "quenta-service": "service/quenta-service"}


def load_harness(build_dir, *bench_targets):
    """The harness module working on build_dir, once the client's programs and the named programs of
    bench/ are built there; exits saying what to build otherwise."""
    build_dir = os.path.abspath(build_dir)
    paths = {**TARGET_PATHS, **{target: f"bench/{target}" for target in bench_targets}}
    missing = [target for target in (*CLIENT_TARGETS, *bench_targets)
               if not os.access(os.path.join(build_dir, paths[target]), os.X_OK)]
    if missing:
        sys.exit(f"not built in {build_dir}: {' '.join(missing)}; "
                 f"ninja -C {build_dir} {' '.join((*CLIENT_TARGETS, *bench_targets))}")
    os.environ.update(QUENTA_SOURCE_DIR=SOURCE_DIR, QUENTA_BUILD_DIR=build_dir,
                      QUENTA_SERVICE_BIN=os.path.join(build_dir, paths["quenta-service"]))
    sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))
    import harness
    return harness
