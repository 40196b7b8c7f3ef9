#!/usr/bin/env python3
"""The examples of the README and the manual page run as printed.

  documented_examples.py MIVOK SOURCE WORKDIR

README: every `$ build/default/mivok ...` of a console block runs with status 0, and every line
shown after it begins a line of the output, in order; `...` in a shown line stands for anything
(the columns left out), a line of `...` alone for any lines. Every other command of the README's
sh blocks that runs the program, and every command of the manual page's examples, runs with
status 0 and prints something: with its piped answers, or with none (the dialogue ends at the
end of its input). Plain `make` lists every target. Each command runs in a folder of its own under WORKDIR, where `tests` and `doc` lead to the
source's.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys


def console_examples(readme):
    """(command line, shown lines) of each `$ ` line in the README's console blocks."""
    examples, block = [], None
    for line in readme.splitlines():
        if block is None:
            if line.strip() == "```console":
                block = []
            continue
        if line.strip() == "```":
            examples.extend(block)
            block = None
        elif line.startswith("$ "):
            block.append((line[2:], []))
        elif block:
            block[-1][1].append(line)
    return examples


def readme_commands(readme):
    """The lines of the README's sh blocks that run the built program, comments removed."""
    commands, inside = [], False
    for line in readme.splitlines():
        if line.strip().startswith("```"):
            inside = line.strip() == "```sh"
        elif inside and "build/default/mivok" in line.split("#")[0]:
            commands.append(line.split("#")[0].strip().replace("build/default/mivok", "mivok"))
    return commands


def man_commands(man):
    """The command lines of the manual page's example blocks (.EX to .EE), continuations joined."""
    commands, inside, pending = [], False, ""
    for line in man.splitlines():
        if line.startswith(".EX"):
            inside = True
        elif line.startswith(".EE"):
            inside = False
        elif inside:
            text = line.replace("\\-", "-").replace("\\e", "\\")
            text = (pending + " " + text.strip()) if pending else text
            pending = text[:-1].rstrip() if text.endswith("\\") else ""
            if not pending:
                commands.append(text)
    return commands


def pattern(shown):
    return re.compile(re.escape(shown.rstrip()).replace(r"\.\.\.", ".*"))


def shows(output, shown):
    """Whether every shown line matches a line of the output, in order."""
    lines = output.splitlines()
    k = 0
    for s in shown:
        if s.strip() == "...":
            continue
        p = pattern(s)
        while k < len(lines) and not p.match(lines[k]):
            k += 1
        if k == len(lines):
            return s
        k += 1
    return None


def main(argv):
    if len(argv) != 4:
        print("usage: documented_examples.py MIVOK SOURCE WORKDIR")
        return 2
    mivok, source, work = (os.path.abspath(a) for a in argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    man = open(os.path.join(source, "doc", "mivok.1"), encoding="utf-8").read()
    failures = 0

    runs = []

    def run(words, stdin=None):
        """Runs in a folder of its own, so that no example finds another's files."""
        folder = os.path.join(work, str(len(runs)))
        runs.append(folder)
        os.makedirs(folder)
        for name in ("tests", "doc"):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
        return subprocess.run(words, input=stdin, capture_output=True, text=True, cwd=folder)

    examples = console_examples(readme)
    for command, shown in examples:
        words = shlex.split(command)
        if words[0] != "build/default/mivok":
            continue
        done = run([mivok] + words[1:])
        missing = shows(done.stdout, shown)
        if done.returncode != 0 or missing is not None:
            print("README: $ %s\n  status %d; not in the output: %r\n%s"
                  % (command, done.returncode, missing, done.stdout + done.stderr))
            failures += 1
    # A dialogue's answers piped in, or none: the run ends at the stop or at the end of input.
    commands = readme_commands(readme) + man_commands(man)
    for command in commands:
        answers = ""
        if command.startswith("printf "):
            printf, command = (part.strip() for part in command.split("|"))
            answers = shlex.split(printf)[1].encode().decode("unicode_escape")
        words = shlex.split(command)
        if words[0] != "mivok":
            print("FAIL: an example that is no mivok command: %s" % command)
            return 1
        done = run([mivok] + words[1:], answers)
        if done.returncode != 0 or not done.stdout:
            print("%s\n  status %d\n%s" % (command, done.returncode, done.stderr))
            failures += 1
    # Plain `make` lists every target of the Makefile.
    makefile = open(os.path.join(source, "Makefile"), encoding="utf-8").read()
    targets = re.search(r"^\.PHONY:(.*)$", makefile, re.M).group(1).split()
    listed = subprocess.run(["make", "-s", "-C", source], capture_output=True, text=True).stdout
    for target in targets:
        if not re.search(r"^make %s\b" % re.escape(target), listed, re.M):
            print("plain make does not list 'make %s':\n%s" % (target, listed))
            failures += 1
    if not examples or not commands or not targets:
        print("FAIL: no examples found")
        return 1
    if failures:
        print("FAIL: %d examples do not run as printed" % failures)
        return 1
    print("%d console examples and %d other commands run as printed"
          % (len(examples), len(commands)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
