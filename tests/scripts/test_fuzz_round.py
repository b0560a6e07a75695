#!/usr/bin/env python3
"""The fixed fuzz round (scripts/fuzz.sh --fixed) gives every account the same answer and leaves nothing
written outside the clone's build folder and the temporary folder. In a copy of the tree owned by another
account (nobody), the round runs as that account and then as root: both pass and print the same lines,
and neither changed anything of the machine nor of the clone outside its build folder. The round refuses
an account folder that is not the account's own private folder, before it builds anything.

It needs root: it runs the round as another account (runuser) in a mount namespace of its own, where
the machine's files are seen through an overlay whose upper layer collects whatever the round writes
(with a fresh /dev/shm), and /tmp is a fresh folder of this test's, for the account folders of the round
are fixed paths in /tmp that every round of an account on the machine uses. Otherwise it says why and
exits 77, which ctest reports as skipped. Only two targets are built and run, those whose key store once
followed a relative folder to the home folder, so that the test takes minutes, not the whole fuzz
build's time.

    test_fuzz_round.py FOLDER      # FOLDER: where the namespace's folders are made (removed afterwards)
"""
import os
import pathlib
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SKIPPED = 77
OTHER = "nobody"
TARGETS = ("protected_text", "zolt_message")
INSIDE = "--inside-namespace"
# The environment of each round: that of a fresh session of the account, nothing of the caller's.
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
JOBS = os.environ.get("JOBS", "4")
# Inside the namespace: the copy of the tree, and where the overlay's upper layer is seen.
CLONE_FOLDER = pathlib.Path("/tmp/fuzz-round-clone")  # the other account's own
CLONE = CLONE_FOLDER / "clone"
BUILD = CLONE / "build-fuzz"
UPPER = None  # set in the namespace


def account_folder(uid):
    return pathlib.Path(f"/tmp/voxidra-fuzz-{uid:010d}")


def round_command(account, targets=TARGETS):
    entry = pwd.getpwnam(account)
    command = ["env", "-i", f"PATH={PATH}", f"HOME={entry.pw_dir}", f"USER={account}", f"LOGNAME={account}",
               f"JOBS={JOBS}", "LANG=C.UTF-8", "scripts/fuzz.sh", "--fixed", *targets]
    return command if entry.pw_uid == os.geteuid() else ["runuser", "-u", account, "--", *command]


def run_round(account, targets=TARGETS):
    return subprocess.run(round_command(account, targets), cwd=CLONE, capture_output=True, text=True)


# --- What a round left written -----------------------------------------------------------------------
def entries(root, skip=None):
    """Every path below root (made absolute as seen from "/" when root is a layer) with its kind, size,
    mode and time of change."""
    found = {}
    for folder, folders, files in os.walk(root):
        folders[:] = [name for name in folders if pathlib.Path(folder) / name != skip]
        for name in folders + files:
            path = pathlib.Path(folder) / name
            info = path.lstat()
            found[path] = (stat.S_IFMT(info.st_mode), info.st_size, info.st_mode, info.st_mtime_ns)
    return found


def machine_and_clone():
    """What is written outside the build folder and the temporary folder: the overlay's upper layer (the
    machine's files), the namespace's /dev/shm, and the clone less its build folder."""
    seen = {pathlib.Path("/") / path.relative_to(UPPER): kind for path, kind in entries(UPPER).items()}
    seen.update(entries("/dev/shm"))
    seen.update(entries(CLONE, skip=BUILD))
    return seen


def written_between(before, after):
    return sorted(str(path) for path, kind in after.items() if before.get(path) != kind)


# --- The cases ---------------------------------------------------------------------------------------
# The account folder as it may be found, made by the function for the account's user and group ids;
# each is refused before anything is built.
def another_accounts(folder, uid, gid):
    folder.mkdir(mode=0o700)


def a_link_to_a_private_folder(folder, uid, gid):
    real = folder.with_name(folder.name + "-real")
    real.mkdir(mode=0o700)
    os.chown(real, uid, gid)
    folder.symlink_to(real)
    os.lchown(folder, uid, gid)


def open_to_others(folder, uid, gid):
    folder.mkdir()
    os.chmod(folder, 0o755)
    os.chown(folder, uid, gid)


REFUSED_FOLDERS = {
    "another account's folder": another_accounts,
    "a link to a private folder of the account": a_link_to_a_private_folder,
    "the account's folder open to others": open_to_others,
}


def remove(folder):
    if folder.is_symlink():
        shutil.rmtree(folder.resolve(), ignore_errors=True)
        folder.unlink()
    else:
        shutil.rmtree(folder, ignore_errors=True)


class TheRoundsFolder(unittest.TestCase):
    def test_a_folder_that_is_not_the_accounts_own_private_one_is_refused(self):
        other = pwd.getpwnam(OTHER)
        folder = account_folder(other.pw_uid)
        for name, make in REFUSED_FOLDERS.items():
            with self.subTest(name):
                remove(folder)
                shutil.rmtree(BUILD, ignore_errors=True)
                make(folder, other.pw_uid, other.pw_gid)
                try:
                    run = run_round(OTHER)
                finally:
                    remove(folder)
                reason = f"{folder} is not a private folder of this account (mode 0700); remove it"
                self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
                self.assertIn(reason, run.stderr)
                self.assertIn(reason, (BUILD / "not-run.txt").read_text())
                self.assertEqual((BUILD / "findings.txt").read_text(), "")
                # Refused before the build, which would have been wasted.
                self.assertFalse((BUILD / "CMakeCache.txt").exists())


class TheRoundForAnyAccount(unittest.TestCase):
    def test_another_account_and_root_get_the_same_lines_and_write_only_where_they_may(self):
        rounds = {}
        for account in (OTHER, "root"):
            before = machine_and_clone()
            run = run_round(account)
            written = written_between(before, machine_and_clone())
            print(f"== the fixed round of {', '.join(TARGETS)} as {account}, exit status {run.returncode}")
            print(run.stdout, end="")
            print(f"== what it left written outside the build folder and the temporary folder: {len(written)}")
            for path in written:
                print(f"   {path}")
            rounds[account] = (run, written)
        for account, (run, written) in rounds.items():
            with self.subTest(account):
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(written, [])
                lines = run.stdout.splitlines()
                for target in TARGETS:
                    self.assertTrue(any(line.startswith(f"{target}: ") and " 0 findings" in line for line in lines),
                                    run.stdout)
        self.assertEqual(rounds[OTHER][0].stdout, rounds["root"][0].stdout)


# --- The namespace -----------------------------------------------------------------------------------
def copy_tree(tree):
    """A copy of the tree as it is (tracked files and new ones, not what git ignores) at tree, whose
    folder is the other account's own, which no other can enter."""
    other = pwd.getpwnam(OTHER)
    listed = subprocess.run(["git", "-C", str(REPOSITORY), "ls-files", "-z", "-co", "--exclude-standard"],
                            check=True, capture_output=True).stdout.decode().split("\0")
    for name in filter(None, listed):
        source = REPOSITORY / name
        if not source.exists() and not source.is_symlink():
            continue  # deleted in the tree, not yet in git
        target = tree / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)
    subprocess.run(["chown", "-R", f"{other.pw_uid}:{other.pw_gid}", str(tree.parent)], check=True)
    os.chmod(tree.parent, 0o700)


def enter_namespace(base):
    """In the namespace: the machine's files through an overlay of the root folder, with the kernel's
    own folders as they are, a fresh /dev/shm and base/tmp as /tmp; then the test's root is moved
    there. The upper layer is seen inside at /fuzz-round-layers/upper (a folder that the upper layer
    then holds too, before any round starts)."""
    global UPPER
    layers = base / "layers"

    def mount(*arguments):
        subprocess.run(["mount", *arguments], check=True)

    mount("-t", "tmpfs", "fuzz-round-layers", str(layers))
    for name in ("upper", "work", "root"):
        (layers / name).mkdir()
    root = layers / "root"
    mount("-t", "overlay", "fuzz-round", "-o", f"lowerdir=/,upperdir={layers}/upper,workdir={layers}/work",
          str(root))
    for folder in ("proc", "sys", "dev"):
        mount("--rbind", f"/{folder}", str(root / folder))
    mount("-t", "tmpfs", "fuzz-round-shm", str(root / "dev" / "shm"))
    os.chmod(root / "dev" / "shm", 0o1777)
    os.chmod(base / "tmp", 0o1777)
    mount("--bind", str(base / "tmp"), str(root / "tmp"))
    view = pathlib.Path("/fuzz-round-layers")
    (root / view.relative_to("/")).mkdir()
    mount("--bind", str(layers), str(root / view.relative_to("/")))
    os.chroot(root)
    os.chdir("/")
    UPPER = view / "upper"


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == INSIDE:
        enter_namespace(pathlib.Path(sys.argv[2]))
        del sys.argv[1:3]
        unittest.main()
    if os.geteuid() != 0:
        print("skipped: the round as another account needs root (runuser -u nobody, a mount namespace)")
        return SKIPPED
    missing = [tool for tool in ("runuser", "unshare", "mount", "git") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not found")
        return SKIPPED
    parent = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else tempfile.gettempdir())
    parent.mkdir(parents=True, exist_ok=True)
    base = pathlib.Path(tempfile.mkdtemp(prefix="fuzz-round-", dir=parent)).resolve()
    try:
        (base / "layers").mkdir()
        copy_tree(base / "tmp" / CLONE.relative_to("/tmp"))
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "--", sys.executable,
                               __file__, INSIDE, str(base), *sys.argv[2:]]).returncode
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
