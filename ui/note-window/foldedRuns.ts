// Runs a task at most once at a time. Calls that come while it runs fold into one more run after it:
// a first sync sends a change event per stored note, far more than a window can list the notes for.
export function foldedRuns(task: () => Promise<void>): () => void {
  let running = false;
  let again = false;
  const run = async () => {
    running = true;
    try {
      do {
        again = false;
        await task();
      } while (again);
    } finally {
      running = false;
    }
  };
  return () => {
    if (running) again = true;
    else void run();
  };
}
