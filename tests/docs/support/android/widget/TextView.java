package android.widget;

/**
 * Stand-in for the one Android class the documents' Java snippets call: the signatures of
 * android.widget.TextView they use, so that a snippet compiles on a desktop JDK.
 */
public class TextView {
  public final void setText(CharSequence text) {}

  public final void setText(char[] text, int start, int len) {}
}
