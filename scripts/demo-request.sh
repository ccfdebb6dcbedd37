#!/usr/bin/env bash
# Drops a request mail for the running assistant (scripts/run.sh) into its
# Maildir and prints the answers as they arrive: it waits up to 90 seconds for
# the first, then until none has come for a few seconds (VX_DEMO_QUIET, 5 by
# default) while no answer is still being written, three minutes at most.
# usage: demo-request.sh "Send me my new mail." [maildir-root]
# The request comes from the mail box's owner (the address the assistant's
# mail profile sends as, vindalex@localhost in scripts/run.sh's set-up): with
# no accepted senders listed, only the owner may have the owner's mail.
# VX_DEMO_FROM names another sender; VX_DEMO_SUBJECT another subject than
# "Vindi, a request" (VX_DEMO_SUBJECT="Vindi HELP" asks for the list of what
# it understands; without the assistant's name the mail is not for it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
request=${1:-Send me my new mail.}
mail=${2:-$root/var/mail}
name=${VINDALEX_NAME:-Vindi}
[ -d "$mail/Maildir/new" ] || { echo "no Maildir in $mail (start scripts/run.sh first)"; exit 2; }
mkdir -p "$mail/Outbox/new" "$mail/Outbox/cur"
# Only delivered answers count: a file in Outbox/tmp is still being written.
answers() { find "$mail/Outbox/new" "$mail/Outbox/cur" -type f 2>/dev/null | sort; }
before=$(answers)
/usr/bin/python3 - "$mail/Maildir" "${VX_DEMO_SUBJECT:-$name, a request}" "$request" \
  "${VX_DEMO_FROM:-You <vindalex@localhost>}" <<'PY'
import mailbox, sys, email.message, email.utils
box = mailbox.Maildir(sys.argv[1], create=False)
m = email.message.EmailMessage()
m["From"] = sys.argv[4]
m["To"] = "vindalex@localhost"
m["Subject"] = sys.argv[2]
m["Date"] = email.utils.formatdate(localtime=True)
m["Message-ID"] = email.utils.make_msgid()
m.set_content(sys.argv[3] + "\n")
box.add(mailbox.MaildirMessage(m))
PY
echo "Request sent: $request${VX_DEMO_SUBJECT:+ (subject: $VX_DEMO_SUBJECT)}"
quiet=${VX_DEMO_QUIET:-5}
show() {
  echo "---- answer ($1)"
  /usr/bin/python3 - "$1" <<'PY'
import sys, email, email.policy
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
print("Subject:", m["Subject"]); print("To:", m["To"]); print()
body = m.get_body(preferencelist=("plain", "html"))
print(body.get_content() if body else m.get_payload())
PY
}
# An answer still being written lies in Outbox/tmp until it is delivered.
writing() { [ -n "$(find "$mail/Outbox/tmp" -type f 2>/dev/null | head -1)" ]; }
shown=$before
count=0
first_deadline=$((SECONDS + 90))
last_deadline=$((SECONDS + 180))
last_seen=$SECONDS
while :; do
  after=$(answers)
  new=$(comm -13 <(echo "$shown") <(echo "$after") | grep -v '^$' || true)
  if [ -n "$new" ]; then
    for f in $new; do show "$f"; count=$((count + 1)); done
    shown=$after
    last_seen=$SECONDS
  fi
  writing && last_seen=$SECONDS
  if [ $count = 0 ]; then
    [ $SECONDS -lt $first_deadline ] || { echo "no answer within 90 seconds (is scripts/run.sh running?)"; exit 1; }
  elif [ $((SECONDS - last_seen)) -ge "$quiet" ]; then
    echo "---- $count answer(s); no more came within $quiet seconds"
    exit 0
  elif [ $SECONDS -ge $last_deadline ]; then
    echo "---- $count answer(s); still answering after three minutes, stopped waiting"
    exit 0
  fi
  sleep 0.5
done
