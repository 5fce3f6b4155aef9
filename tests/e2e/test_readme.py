"""README's recipes that are not about viewing (tests/viewing/recipes.py
runs those): the folder recipe as written, and the name of the Windows
zip, which must be this version's."""

import os
import re
import subprocess
import sys

from conftest import HERE, ROOT, run_zanver

sys.path.insert(0, os.path.join(HERE, "cases"))
from common import project_version  # noqa: E402

README = os.path.join(ROOT, "README.md")


def readme():
    with open(README, encoding="utf-8") as f:
        return f.read()


def folder_recipe(heading="### Converting many files"):
    section = readme().split(heading, 1)[1].split("\n#", 1)[0]
    block = re.search(r"(?:^    .*\n)+", section, re.M).group(0)
    return "\n".join(line[4:] for line in block.splitlines())


def test_folder_recipe_makes_folders_and_names_failures(zanver, tmp_path):
    files = {"in/a.txt": "春天的早上\n".encode("cp950"),
             "in/sub/deeper/b.txt": "我們到山上\n".encode("cp950"),
             "in/c.txt": "春天的早上\n".encode("utf-8")}
    for name, data in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    (tmp_path / "in" / "broken.txt").mkdir()  # can't be read as a file
    env = dict(os.environ, PATH=os.path.dirname(zanver) + os.pathsep
               + os.environ.get("PATH", ""))
    p = subprocess.run(["bash", "-c", folder_recipe()], cwd=str(tmp_path),
                       env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False, timeout=60)
    assert p.returncode == 123
    # -v names what each file became, the recipe what failed.
    assert sorted(p.stderr.decode().splitlines()) == [
        "in/a.txt: BIG5 -> Shift-JIS: 6 characters, 0 folded, "
        "0 without a counterpart (**)",
        "in/c.txt: copied: looks like UTF-8",
        "in/sub/deeper/b.txt: BIG5 -> Shift-JIS: 6 characters, 0 folded, "
        "0 without a counterpart (**)",
        "not converted: in/broken.txt"]
    for name in files:
        want = run_zanver(zanver, ["-aj", name], str(tmp_path)).stdout
        out = tmp_path / ("out/" + name[len("in/"):])
        assert out.read_bytes() == want


def test_utf8_folder_recipe(zanver, tmp_path):
    files = {"in/a.txt": "春天的早上\n".encode("cp950"),
             "in/sub/b.txt": "春天的早上\n".encode("utf-8")}
    for name, data in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    env = dict(os.environ, PATH=os.path.dirname(zanver) + os.pathsep
               + os.environ.get("PATH", ""))
    p = subprocess.run(["bash", "-c", folder_recipe("## UTF-8")],
                       cwd=str(tmp_path), env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False, timeout=60)
    assert p.returncode == 0, p.stderr
    assert sorted(p.stderr.decode().splitlines()) == [
        "in/a.txt: BIG5 -> UTF-8: 6 characters, 0 folded, "
        "0 without a counterpart (U+FFFD)",
        "in/sub/b.txt: copied: looks like UTF-8"]
    for name in files:
        out = tmp_path / ("out/" + name[len("in/"):])
        assert out.read_bytes() == "春天的早上\r\n".encode("utf-8")


def test_windows_zip_is_this_versions():
    version = project_version()
    named = set(re.findall(r"zanver-(\d+\.\d+\.\d+)-win64\.zip", readme()))
    assert named == {version}
