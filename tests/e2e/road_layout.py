"""Where the road of one exam clicks: the controls it uses, from the programs' layout tables
(left, top, width, height in twips, 15 to a pixel), and what it expects to see there."""

TWIPS_PER_PIXEL = 15

# Client sizes in pixels; Resultor's and Quizsmith's lie below their menu bars.
CLIENT_SIZES = {'Questionnaire': (478, 212), 'Resultor': (377, 191), 'Quizsmith': (287, 190)}

# Quizsmith's controls.
ADD_QUESTION = (1440, 0, 1215, 375)
ANSWER_BOXES = [(840, 480 * (index + 1), 3015, 285) for index in range(5)]
CORRECT_OPTIONS = [(3960, 960 + 480 * index, 255, 255) for index in range(4)]

# Questionnaire's controls.
EMPLOYEE_NUM = (2040, 2160, 2055, 285)
FIRST = (2040, 2520, 2055, 285)
LAST = (2040, 2880, 2055, 285)
GO = (4440, 2160, 1095, 975)
GO_RESIZED = (4440, 2160, 161 * 15, 41 * 15)
ANSWER_OPTIONS = [(0, 720 + 480 * index, 7095, 495) for index in range(4)]
# Its clock runs here on the question screens.
PROGRESS_LINE = (0, 2880, 4455, 375)
# A radio button takes clicks on its mark and caption only, so the click goes to the mark.
RADIO_MARK_X = 7
# The correct answer's background on the Continue screen.
CORRECT_GREEN = (0, 192, 0)

# Resultor's controls.
DELETE_RECORD = (1560, 0, 1215, 255)
