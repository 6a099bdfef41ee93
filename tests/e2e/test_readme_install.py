"""The README's install and uninstall lines, run as written but for the prefix: the program installed
stripped, and nothing of Quillet left in the prefix afterwards."""

import os
import re
import subprocess
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("QUILLET_BUILD_DIR", "")
CMAKE = os.environ.get("QUILLET_CMAKE", "cmake")


def readme_commands():
    """The README's indented command lines, in order."""
    with open(os.path.join(REPO, "README.md")) as readme:
        return [line.strip() for line in readme if line.startswith("    ") and not line.startswith("     ")]


def sections(program):
    out = subprocess.run(["readelf", "-S", "-W", program], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\]\s+(\.\S+)", out))


def files_naming_quillet(prefix):
    found = []
    for folder, _, names in os.walk(prefix):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as content:
                if b"quillet" in content.read().lower() or "quillet" in name.lower():
                    found.append(os.path.relpath(path, prefix))
    return found


class ReadmeInstallTests(unittest.TestCase):

    def test_the_readme_installs_a_stripped_program_and_uninstalls_every_trace(self):
        self.assertTrue(os.path.isdir(BUILD), "run through ctest: the build folder is missing")
        commands = readme_commands()
        install = [c for c in commands if c.startswith("cmake --install build ")]
        self.assertEqual(len(install), 1, commands)
        start = commands.index(install[0])
        uninstall = commands[start + 1:start + 3]
        self.assertTrue(uninstall and uninstall[0].endswith("< build/install_manifest.txt"), commands)

        with tempfile.TemporaryDirectory(prefix="quillet-readme-install-") as prefix:
            def run(line):
                line = line.replace("~/.local", prefix).replace("cmake --install build", f"{CMAKE} --install {BUILD}")
                line = line.replace("build/install_manifest.txt", os.path.join(BUILD, "install_manifest.txt"))
                subprocess.run(["bash", "-euo", "pipefail", "-c", line], cwd=REPO, check=True, capture_output=True)

            run(install[0])
            program = os.path.join(prefix, "bin", "Quillet")
            built = os.path.join(BUILD, "Quillet")
            self.assertIn(".debug_info", sections(built))
            self.assertFalse({".debug_info", ".symtab"} & sections(program))
            self.assertLess(os.path.getsize(program), os.path.getsize(built) / 2)
            self.assertIn("share/applications/com.quillet.app.desktop", files_naming_quillet(prefix))

            for line in uninstall:
                run(line)
            self.assertEqual(files_naming_quillet(prefix), [])


if __name__ == "__main__":
    unittest.main()
